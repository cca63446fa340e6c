#pragma once
// A failure that is answered to the user as it stands: a German text such as
// "Keine aktive Datenbank geöffnet.". Raised anywhere below a command and turned
// into the command's error answer at one boundary, the dispatch.
#include <stdexcept>
#include <string>

namespace sorvane {

struct UserError : std::runtime_error {
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};

inline constexpr const char* kLockFailed = "Datenbank-Sperre fehlgeschlagen";
inline constexpr const char* kNoActiveDb = "Keine aktive Datenbank geöffnet.";
inline constexpr const char* kNoActiveDbLong =
    "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.";
inline constexpr const char* kNotYetAvailable = "Diese Funktion ist noch nicht verfügbar.";

}  // namespace sorvane
