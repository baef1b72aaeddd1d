/*
 * Entry point: the platform runs the program, building the application object from the given
 * factory.
 */
#include "app/assistant_app.h"
#include "platform/forms/windowed_app.h"

int main(int argc, char** argv) {
    return PlatformMain(
        argc, argv, [] { return new CAssistantApp(); });
}
