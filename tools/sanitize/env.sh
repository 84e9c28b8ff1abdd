# Runtime options of the sanitizer build (tools/build --sanitize, ./test --sanitize).
# Source it before running a program of build-sanitize/.
#
# handle_segv=0: the JVM of the Java interop tests uses SIGSEGV itself (null
# checks, safepoints); AddressSanitizer must leave that signal to it.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:handle_segv=0:allow_user_segv_handler=1:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$here/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/undefined.supp"
# AddressSanitizer's frames are several times larger: tests that walk deep
# structures (60000 nested JSON arrays) within the usual 8 MB stack need more.
ulimit -s 65536 2>/dev/null || true
