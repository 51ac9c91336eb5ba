/*
 * Creates the runtime, runs the start-up steps inside it, and returns its exit code.
 */
#include "app/Startup.h"
#include "platform/Framework.h"

int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv, "Tillowen");
    initialize();
    int rc = runtime.Run(_Startup);
    finalize();
    return rc;
}
