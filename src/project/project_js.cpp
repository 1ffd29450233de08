// The JavaScript face of Project.
#include "binding/build_profile_face.h"
#include "binding/children.h"
#include "binding/faces.h"
#include "project/project.h"
#include "project_detector/project_detector.h"

namespace zelvo_project_detector::binding {

namespace {
using project::Project;
using project_detector::ProjectDetector;
using Native = Linked<Project>;
}  // namespace

const ClassInfo kProjectClass{ClassId::Project, "Project", "zelvo_project_detector::project::Project",
                              true, &destroy_native<Native>};

namespace {

Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kProjectDetectorClass));
  const auto& detector = link.native<ProjectDetector>();
  return children_to_js(env, link, project::find_all_projects(detector.workspace_folder),
                        kProjectClass);
}

constexpr MethodDef kRows[] = {
    {"create",
     &static_method<2, create_from_path<kProjectDetectorClass, kProjectClass, project::make_project>>,
     true},
    {"findAll", &static_method<1, find_all>, true},
    {"getBuildProfileContent",
     &instance_method<Native, kProjectClass, 0, get_build_profile_content<Native>>, false},
    {"getBuildProfileUri", &instance_method<Native, kProjectClass, 0, get_build_profile_uri<Native>>,
     false},
    {"getParsedBuildProfile",
     &instance_method<Native, kProjectClass, 0, get_parsed_build_profile<Native>>, false},
    {"getProjectDetector", parent_getter<Native, kProjectClass>, false},
    {"getUri", &instance_method<Native, kProjectClass, 0, get_uri<Native>>, false},
    {"reload",
     &static_method<1, reload_build_profile<Native, kProjectClass, project::ProfileLevel::Project>>, true},
};

}  // namespace

ZPD_CLASS_FACE(kProjectFace, kProjectClass, kRows);

}  // namespace zelvo_project_detector::binding
