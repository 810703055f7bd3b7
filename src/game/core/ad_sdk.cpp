// Names of the networks' states and error codes, as the adapters write them
// into log lines.
#include "game/core/ad_sdk.h"

namespace game::adsdk {

// The test names one state only, so a value that is not Foreground reads as "Background".
const char* AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

// The message goes in unchanged and unquoted; a default-constructed error gives "Code: 0, Message:
// " with nothing after it.
std::string AdmobError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

// Returns string literals, so the pointer is never null, stays valid for the whole run and must
// not be freed. The switch has no default, which lets compilers that check enum switches warn when
// a new code has no case.
const char* ErrorCodeName(AppLovinErrorCode code) {
  switch (code) {
    case AppLovinErrorCode::NoFill:
      return "NoFill";
    case AppLovinErrorCode::NetworkError:
      return "NetworkError";
    case AppLovinErrorCode::Timeout:
      return "Timeout";
    case AppLovinErrorCode::NoConnection:
      return "NoConnection";
    case AppLovinErrorCode::InvalidUnit:
      return "InvalidUnit";
    case AppLovinErrorCode::NotInitialised:
      return "NotInitialised";
    case AppLovinErrorCode::Unknown:
      return "Unknown";
  }
  // Reached only by a value outside the enumerators, such as an integer cast to the type; without
  // it the function would end without a return value.
  return "Unknown";
}

// The three ErrorName overloads are picked by the enum's type, so the same text, such as
// "InvalidArgument", can come from an init, load or show error; a log line has to say which step
// failed.
const char* ErrorName(TavaloInitError e) {
  switch (e) {
    case TavaloInitError::Internal:
      return "Internal";
    case TavaloInitError::InvalidArgument:
      return "InvalidArgument";
    case TavaloInitError::AdBlocker:
      return "AdBlocker";
  }
  return "Internal";
}

const char* ErrorName(TavaloLoadError e) {
  switch (e) {
    case TavaloLoadError::Internal:
      return "Internal";
    case TavaloLoadError::NoFill:
      return "NoFill";
    case TavaloLoadError::Timeout:
      return "Timeout";
    case TavaloLoadError::InvalidArgument:
      return "InvalidArgument";
    case TavaloLoadError::NotInitialised:
      return "NotInitialised";
  }
  // A value outside the enumerators reads the same as a real Internal error.
  return "Internal";
}

const char* ErrorName(TavaloShowError e) {
  switch (e) {
    case TavaloShowError::NotInitialised:
      return "NotInitialised";
    case TavaloShowError::NotReady:
      return "NotReady";
    case TavaloShowError::PlayerError:
      return "PlayerError";
    case TavaloShowError::InvalidArgument:
      return "InvalidArgument";
    case TavaloShowError::NoConnection:
      return "NoConnection";
    case TavaloShowError::AlreadyShowing:
      return "AlreadyShowing";
    case TavaloShowError::Internal:
      return "Internal";
  }
  return "Internal";
}

}  // namespace game::adsdk
