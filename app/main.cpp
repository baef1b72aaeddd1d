#include "app/assistant_app.h"
#include "platform/windowed_app.h"

int main(int argc, char** argv) {
    return PlatformMain(argc, argv, [] { return new CAssistantApp(); });
}
