#pragma once

#include <node_api.h>

#include <vector>

#include "binding/faces.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::binding {

/// A new JavaScript Uri holding `uri`.
Result<napi_value> uri_to_js(napi_env env, utils::uri::Uri uri);

/// A JavaScript array of new Uri objects, in order.
Result<napi_value> uris_to_js(napi_env env, std::vector<utils::uri::Uri> uris);

}  // namespace zelvo_project_detector::binding
