// The JavaScript face of ProjectDetector.
#include "binding/typed.h"
#include "project_detector/project_detector.h"

namespace zelvo_project_detector::binding {

using project_detector::ProjectDetector;

const ClassInfo kProjectDetectorClass =
    wrapped_class<ProjectDetector>(ClassId::ProjectDetector, "ProjectDetector",
                                   "zelvo_project_detector::project_detector::ProjectDetector");

namespace {

// An argument that cannot be converted to a string ends the function at ZPD_TRY, before a detector
// is made.
Result<napi_value> create(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string folder, string_from_js(env, args.at[0]));
  return make_object<ProjectDetector>(env, ProjectDetector::create(folder));
}

// Takes the detector itself, not a Linked one as Product's methods do: it is the root and has no
// parent.
Result<napi_value> get_workspace_folder(napi_env env, ProjectDetector& detector, const Args<0>&) {
  return uri_to_js(env, detector.workspace_folder);
}

// No row searches for projects; that is Project's findAll, which takes a detector.
constexpr MethodDef kRows[] = {
    static_row<1, create>("create"),
    method<ProjectDetector, get_workspace_folder>("getWorkspaceFolder"),
};

}  // namespace

ZPD_CLASS_FACE(kProjectDetectorFace, kProjectDetectorClass, kRows);

}  // namespace zelvo_project_detector::binding
