// The JavaScript face of ProjectDetector.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "project_detector/project_detector.h"

namespace zelvo_project_detector::binding {

using project_detector::ProjectDetector;

const ClassInfo kProjectDetectorClass{ClassId::ProjectDetector, "ProjectDetector",
                                      "zelvo_project_detector::project_detector::ProjectDetector",
                                      true, &destroy_native<ProjectDetector>};

namespace {

Result<napi_value> create(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string folder, string_from_js(env, args.at[0]));
  return make_instance_of(env, kProjectDetectorClass, ProjectDetector::create(folder));
}

Result<napi_value> get_workspace_folder(napi_env env, ProjectDetector& detector, const Args<0>&) {
  return uri_to_js(env, detector.workspace_folder);
}

constexpr MethodDef kRows[] = {
    {"create", &static_method<1, create>, true},
    {"getWorkspaceFolder",
     &instance_method<ProjectDetector, kProjectDetectorClass, 0, get_workspace_folder>, false},
};

}  // namespace

ZPD_CLASS_FACE(kProjectDetectorFace, kProjectDetectorClass, kRows);

}  // namespace zelvo_project_detector::binding
