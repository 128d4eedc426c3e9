#pragma once
// The desktop's secret store (the Secret Service of the session, such as
// GNOME Keyring or KWallet), where one runs. Secrets are found by a name
// of the program's own choosing. Every call answers at once when the
// session has no message bus; nothing is started to make one.
#include <optional>
#include <string>

namespace qs::platform {

// The secret stored under key: nullopt when no store answers, "" when the
// store holds none.
std::optional<std::string> LookupSecret(const std::string& key);
// Stores secret under key with a label the store shows; an empty secret
// removes it. False when no store took it.
bool StoreSecret(const std::string& key, const std::string& label, const std::string& secret);

}  // namespace qs::platform
