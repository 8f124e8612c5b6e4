#pragma once

#include <QLatin1StringView>

// The names of the account controls, spelled once: the catalogue's entries, the
// sign-in, registration and reset forms, the administrator's user form and the
// user's field table all use these.
namespace AccountControl {
inline constexpr QLatin1StringView name{"name"};
inline constexpr QLatin1StringView email{"email"};
inline constexpr QLatin1StringView password{"password"};
inline constexpr QLatin1StringView passwordConfirmation{"password_confirmation"};
inline constexpr QLatin1StringView address{"address"};
inline constexpr QLatin1StringView otp{"otp"};
inline constexpr QLatin1StringView role{"role"};
inline constexpr QLatin1StringView card{"card"};
}  // namespace AccountControl
