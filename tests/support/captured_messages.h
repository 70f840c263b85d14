// Test support: reading message texts back from captured output. The boxes
// split a text into parts and wrap long parts over lines that begin with a
// 27-character cell; message_stream undoes both, so a test can look for the
// text it expects with its "@" separators removed.
#pragma once

#include <string>
#include <string_view>

namespace tna::testing {

// The captured lines joined without separators, each line that begins with
// "@" stripped of its 27-character cell, and every "@" removed.
std::string message_stream(std::string_view captured);
// Whether the message text (its "@" separators ignored) was shown.
bool message_shown(std::string_view captured, std::string_view text);

}  // namespace tna::testing
