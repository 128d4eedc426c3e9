#include "platform/secrets.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>

#include "base/sharedlibrary.h"

namespace qs::platform {

namespace {

// The store's client library, opened at the first look into the store.
// The table's error functions come from GLib, which it depends on.
#define QS_LIBSECRET(F)                                                                                    \
  F(secret_password_lookup_sync) F(secret_password_store_sync) F(secret_password_clear_sync)              \
  F(secret_password_free) F(g_error_free)
QS_LIBRARY_TABLE(TLibSecret, QS_LIBSECRET);

// nullptr when the library is missing: then no store answers.
const TLibSecret* LibSecret() {
  std::string missing;
  return TLibSecret::Load(QS_LIBSECRET_LIBRARY, missing);
}

const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.quillstave.Quillstave4.Secret",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Whether the session names a message bus: its address, or the usual
// socket in the runtime folder. Without either the bus library would try
// to start one of its own for the display, which no desktop user expects.
bool SessionBusNamed() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st;
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether the store answered: any error (no store on the bus, a store that
// refuses or stays locked) counts as no store, so that the password is kept
// where it can be.
bool Answered(const TLibSecret& secret, GError* error) {
  if (!error) return true;
  secret.g_error_free(error);
  return false;
}

}  // namespace

std::optional<std::string> LookupSecret(const std::string& key) {
  if (!SessionBusNamed()) return std::nullopt;
  const TLibSecret* lib = LibSecret();
  if (!lib) return std::nullopt;
  GError* error = nullptr;
  gchar* found = lib->secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
  if (!Answered(*lib, error)) return std::nullopt;
  std::string secret = found ? found : "";
  if (found) lib->secret_password_free(found);
  return secret;
}

bool StoreSecret(const std::string& key, const std::string& label, const std::string& secret) {
  if (!SessionBusNamed()) return false;
  const TLibSecret* lib = LibSecret();
  if (!lib) return false;
  GError* error = nullptr;
  if (secret.empty()) {
    lib->secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
  } else {
    lib->secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                    &error, "key", key.c_str(), nullptr);
  }
  return Answered(*lib, error);
}

}  // namespace qs::platform
