// Leak reports from the system libraries a window brings in (the X and GL
// drivers, D-Bus, the audio stack they pull along) are not ours to fix and
// drown our own; LeakSanitizer is told to ignore leaks allocated inside
// them. Only compiled into sanitizer builds. Leaks in our code still report.
#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libvorbis.so\n"
         "leak:libX11.so\n"
         "leak:libxcb\n"
         "leak:libGLX\n"
         "leak:libGLdispatch\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libEGL\n";
}

#endif
