// The JavaScript face of Uri.
#include "binding/faces/uri_js.h"

#include "binding/convert.h"

namespace zelvo_project_detector::binding {

namespace {
using utils::uri::Uri;
}  // namespace

const ClassInfo kUriClass{ClassId::Uri, "Uri", "zelvo_project_detector::utils::uri::Uri", false,
                          &destroy_native<Uri>};

Result<napi_value> uri_to_js(napi_env env, Uri uri) {
  return make_instance_of(env, kUriClass, std::move(uri));
}

Result<napi_value> uris_to_js(napi_env env, std::vector<Uri> uris) {
  std::vector<napi_value> items(uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    ZPD_TRY(items[i], uri_to_js(env, std::move(uris[i])));
  }
  return array_of(env, items.data(), items.size());
}

namespace {

Result<const Uri*> uri_argument(napi_env env, napi_value value) {
  ZPD_TRY(void* native, unwrap_argument(env, value, kUriClass));
  return static_cast<const Uri*>(native);
}

Result<napi_value> parse(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string text, string_from_js(env, args.at[0]));
  return uri_to_js(env, Uri::parse(text));
}

Result<napi_value> file(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string path, string_from_js(env, args.at[0]));
  return uri_to_js(env, Uri::from_file_path(path));
}

Result<napi_value> basename(napi_env env, const Args<1>& args) {
  ZPD_TRY(const Uri* uri, uri_argument(env, args.at[0]));
  return string_to_js(env, uri->basename());
}

Result<napi_value> dirname(napi_env env, const Args<1>& args) {
  ZPD_TRY(const Uri* uri, uri_argument(env, args.at[0]));
  return uri_to_js(env, uri->dirname());
}

template <std::string_view (Uri::*Accessor)() const>
Result<napi_value> text_of(napi_env env, Uri& uri, const Args<0>&) {
  return string_to_js(env, (uri.*Accessor)());
}

Result<napi_value> fs_path(napi_env env, Uri& uri, const Args<0>&) {
  return string_to_js(env, uri.fs_path());
}

Result<napi_value> to_string(napi_env env, Uri& uri, const Args<0>&) {
  return string_to_js(env, uri.href());
}

Result<napi_value> port(napi_env env, Uri& uri, const Args<0>&) { return u16_to_js(env, uri.port()); }

Result<napi_value> is_equal(napi_env env, Uri& uri, const Args<1>& args) {
  ZPD_TRY(const Uri* other, uri_argument(env, args.at[0]));
  return bool_to_js(env, uri.is_equal(*other));
}

template <InstanceFn<Uri, 0> Fn>
constexpr MethodDef getter(const char* name) {
  return {name, &instance_method<Uri, kUriClass, 0, Fn>, false};
}

constexpr MethodDef kUriRows[] = {
    {"basename", &static_method<1, basename>, true},
    {"dirname", &static_method<1, dirname>, true},
    {"file", &static_method<1, file>, true},
    getter<text_of<&Uri::fragment>>("fragment"),
    getter<fs_path>("fsPath"),
    getter<text_of<&Uri::host>>("host"),
    {"isEqual", &instance_method<Uri, kUriClass, 1, is_equal>, false},
    {"parse", &static_method<1, parse>, true},
    getter<text_of<&Uri::password>>("password"),
    getter<text_of<&Uri::path>>("path"),
    getter<port>("port"),
    getter<text_of<&Uri::query>>("query"),
    getter<text_of<&Uri::scheme>>("scheme"),
    getter<to_string>("toString"),
    getter<text_of<&Uri::username>>("username"),
};

}  // namespace

ZPD_CLASS_FACE(kUriFace, kUriClass, kUriRows);

}  // namespace zelvo_project_detector::binding
