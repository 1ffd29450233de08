// The JavaScript face of Project.
#include "binding/build_profile_face.h"
#include "project/project.h"
#include "project_detector/project_detector.h"

namespace zelvo_project_detector::binding {

namespace {
using project::Project;
}  // namespace

const ClassInfo kProjectClass =
    wrapped_class<Project>(ClassId::Project, "Project", "zelvo_project_detector::project::Project");

namespace {

// Adapts find_all_projects, which wants a folder URI, to the detector that findAll works on. The
// workspace is walked anew at each call.
std::vector<Project> projects_of(const project_detector::ProjectDetector& detector) {
  return project::find_all_projects(detector.workspace_folder);
}

// The level given to "reload" is the one make_project loads with, so an edited file replaces the
// profile only while it still has an "app" object and a "modules" array.
constexpr MethodDef kRows[] = {
    static_row<2, create_from_path<Project, project::make_project>>("create"),
    static_row<1, find_all_of<Project, projects_of>>("findAll"),
    method<Project, get_build_profile_content<Project>>("getBuildProfileContent"),
    method<Project, get_build_profile_uri<Project>>("getBuildProfileUri"),
    method<Project, get_parsed_build_profile<Project>>("getParsedBuildProfile"),
    parent_getter<Project>("getProjectDetector"),
    method<Project, get_uri<Project>>("getUri"),
    static_row<1, reload_build_profile<Project, project::ProfileLevel::Project>>("reload"),
};

}  // namespace

ZPD_CLASS_FACE(kProjectFace, kProjectClass, kRows);

}  // namespace zelvo_project_detector::binding
