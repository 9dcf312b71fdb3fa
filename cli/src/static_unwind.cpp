// The statically linked program finds its unwind tables through the sorted
// table that the linker writes (--eh-frame-hdr) rather than through the
// registry of the C runtime's start files. Those start files register the
// whole .eh_frame section at start-up, and the unwinder searches registered
// sections first: the first exception then sorts every frame description
// of the program (some milliseconds, on every usage error). The link wraps
// the registration and its undoing at exit into these two functions, which
// leave the registry empty, so that the unwinder goes straight to the
// linker's table of the program.

extern "C" {

void __wrap___register_frame_info(const void* /*begin*/, void* /*object*/) {}

void* __wrap___deregister_frame_info(const void* /*begin*/) { return nullptr; }

}  // extern "C"
