#pragma once

#include "utils/uri/url.h"

namespace zelvo_project_detector::utils::uri {

/// The first rule that the component positions of `url` break, as a short text,
/// or nullptr when they all hold: the href is printable ASCII; the scheme is
/// lower case and ends at a ':' at scheme_end; username, password, host and
/// path follow in that order without overlap, inside the href; the path ends
/// where the query or fragment begins ('?' and '#' at their positions), or at
/// the end; a URL with a host has "//" after the scheme and one without has no
/// username, password or port; an IPv6 host is bracketed; an opaque path has no
/// host, and any other non-empty path begins with "/".
const char *url_position_fault(const Url &url);

/// Aborts the process, naming the broken rule and the href, when
/// url_position_fault finds one. A development-checks build calls it on every
/// URL a Uri is made of.
void check_url_positions(const Url &url);

}  // namespace zelvo_project_detector::utils::uri
