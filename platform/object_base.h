#pragma once

// Root of every class of the program. The object-model operations (descriptor, clone,
// streaming) are not used by any feature, so the root carries only a virtual destructor.
class CObjectBase {
public:
    CObjectBase() = default;
    CObjectBase(const CObjectBase&) = default;
    CObjectBase& operator=(const CObjectBase&) = default;
    virtual ~CObjectBase() = default;
};
