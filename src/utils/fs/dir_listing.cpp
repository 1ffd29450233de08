/*
 * Turns stat modes and record types into FileType values. A mode is first mapped to a record type,
 * so types from the listing and types learnt by fstatat share one final mapping.
 */
#include "utils/fs/dir_listing.h"

#include <sys/stat.h>

#include "utils/fs/file_system.h"

namespace zelvo_project_detector::utils::fs::listing {

unsigned char type_of_mode(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return kTypeRegular;
    case S_IFDIR:
      return kTypeDirectory;
    case S_IFLNK:
      return kTypeSymlink;
    case S_IFIFO:
      return kTypeFifo;
    case S_IFSOCK:
      return kTypeSocket;
    case S_IFCHR:
      return kTypeCharDevice;
    case S_IFBLK:
      return kTypeBlockDevice;
    default:
      // Never kTypeUnknown: the caller wrote this type because it is known.
      return kTypeOther;
  }
}

// For example, S_IFIFO becomes kTypeFifo and then FileType::Other.
FileType file_type_of_mode(mode_t mode) { return file_type_of_type(type_of_mode(mode)); }

// kTypeUnknown would also come out as Other here, hiding that the type still has to be asked for.
FileType file_type_of_type(unsigned char type) {
  switch (type) {
    case kTypeRegular:
      return FileType::Regular;
    case kTypeDirectory:
      return FileType::Directory;
    case kTypeSymlink:
      return FileType::Symlink;
    default:
      return FileType::Other;
  }
}

}  // namespace zelvo_project_detector::utils::fs::listing
