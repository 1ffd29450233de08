#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "module/module.h"
#include "product/product.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::resource {

/// One resource root of a product: a folder whose sub-folders are resource directories.
struct Resource {
  utils::uri::Uri uri;
};

/// The resource root at `path` when it is an existing directory (links followed), else nothing.
std::optional<Resource> make_resource(std::string_view path);

/// The product's resource roots: each listed "resource"."directories" folder that exists, or else
/// the default <module>/src/<segment>/resources, listed whether it exists or not. Empty when the
/// product's target is gone.
std::vector<Resource> find_all_resources(const product::Product& product,
                                         const module::Module& module);

}  // namespace zelvo_project_detector::resource
