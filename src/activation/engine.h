#pragma once
// Loading a catalog font file for other programs and taking it away again, per scope:
// process = fontconfig application fonts; temporary = a link in the login-session font folder;
// permanent = a link in the user font folder plus a registration value naming the file.
#include <string>

#include "activation/scope.h"
#include "base/error.h"

namespace zelk::activation {

// The proof that a font was installed; it alone says how to remove it.
struct ActiveFont {
    std::string font_id;
    std::string path;  // exactly as passed to install_font
    ActivationScope scope = ActivationScope::Process;
};

// The registration value name of a font file: its stem and " (OpenType)", "Font" when the
// path has no usable file name.
std::string registration_value_name(const std::string& path);

Result<ActiveFont> install_font(const std::string& font_id, const std::string& path, ActivationScope scope);
// Permanent fonts never fail to uninstall: whatever part works is done.
Status uninstall_font(const ActiveFont& font);

}  // namespace zelk::activation
