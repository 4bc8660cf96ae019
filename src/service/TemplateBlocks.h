#pragma once
// Template blocks of the home site's configuration made safe before they are used: the
// result pages that the program writes from them must not run anything the configuration
// slipped in, nor let a result's text break out of an attribute.
#include <string>
#include <string_view>

namespace qm {

// The block as text, except for a small allowlist of markup kept as written: <b>, <i>, <br>,
// <p> (and their end tags), <a href="http(s)://..."> and </a>, <img src="relative.gif">,
// and the program's placeholders (<$NAME>), also as the href or src. Every other "<" becomes
// "&lt;", so any other tag, a script or an event handler shows as text.
std::string SafeTemplateBlock(std::string_view block);

}  // namespace qm
