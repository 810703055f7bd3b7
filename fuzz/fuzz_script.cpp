// Input scripts of headless runs: any bytes are a script or one error line
// naming the line.
#include "engine/app.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Script script;
  std::string err = eng::ParseScript(fuzz::Text(data, size), "run.txt", script);
  if (!err.empty() && err.rfind("run.txt:", 0) != 0) __builtin_trap();
  return 0;
}
