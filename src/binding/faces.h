#pragma once

#include "binding/class_face.h"

namespace zelvo_project_detector::binding {

// The class faces, each defined beside its class.
extern const ClassInfo kUriClass;
extern const ClassInfo kProjectDetectorClass;
extern const ClassInfo kProjectClass;
extern const ClassInfo kModuleClass;
extern const ClassInfo kProductClass;
extern const ClassInfo kResourceClass;
extern const ClassInfo kResourceDirectoryClass;
extern const ClassInfo kElementDirectoryClass;
extern const ClassInfo kElementJsonFileClass;
extern const ClassInfo kElementJsonFileReferenceClass;
extern const ClassInfo kQualifierUtilsClass;

extern const ClassDef kUriFace;
extern const ClassDef kProjectDetectorFace;
extern const ClassDef kProjectFace;
extern const ClassDef kModuleFace;
extern const ClassDef kProductFace;
extern const ClassDef kResourceFace;
extern const ClassDef kResourceDirectoryFace;
extern const ClassDef kElementDirectoryFace;
extern const ClassDef kElementJsonFileFace;
extern const ClassDef kElementJsonFileReferenceFace;
extern const ClassDef kQualifierUtilsFace;

/// Makes the face of a class from its rows, checking their order at compile time.
#define ZPD_CLASS_FACE(face, info, rows)                                   \
  static_assert(::zelvo_project_detector::binding::names_ascending(rows),  \
                "methods must be listed in ascending byte order of name"); \
  const ::zelvo_project_detector::binding::ClassDef face {                 \
    &(info), rows, sizeof(rows) / sizeof((rows)[0])                        \
  }

/// The face of a class whose objects its script makes (see ClassDef).
#define ZPD_SCRIPTED_CLASS_FACE(face, info, rows, ...)                     \
  static_assert(::zelvo_project_detector::binding::names_ascending(rows),  \
                "methods must be listed in ascending byte order of name"); \
  const ::zelvo_project_detector::binding::ClassDef face {                 \
    &(info), rows, sizeof(rows) / sizeof((rows)[0]), __VA_ARGS__           \
  }

}  // namespace zelvo_project_detector::binding
