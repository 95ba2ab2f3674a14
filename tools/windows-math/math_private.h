/* Empty: shim.h defines what the glibc math files use of it. */
