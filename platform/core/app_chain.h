#pragma once

#include "platform/core/object_base.h"

// The application chain. The program's application object derives from CWindowedApp and
// overrides Start; the entry (platform/forms/windowed_app.h) makes and starts it.
class CAppRoot : public CObjectBase {};
class CAppBase : public CAppRoot {};
class CWindowedApp : public CAppBase {
public:
    virtual int Start() { return 1; }
};
