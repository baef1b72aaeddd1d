#pragma once

#include <string>

// Root of every class of the program. The object-model operations (descriptor, clone,
// streaming) are not used by any feature, so the root carries only a virtual destructor;
// kind tests are dynamic_cast.
class CObjectBase {
public:
    CObjectBase() = default;
    CObjectBase(const CObjectBase&) = default;
    CObjectBase& operator=(const CObjectBase&) = default;
    virtual ~CObjectBase() = default;
};

// An object with nothing in it, made and destroyed only.
class CEmptyHelper : public CObjectBase {};

// The platform's own exception type: the entry shows its code and description.
class CPlatformException : public CObjectBase {
public:
    CPlatformException(int code, std::string description)
        : m_code(code), m_description(std::move(description)) {}
    int GetCode() const { return m_code; }
    const std::string& GetDescription() const { return m_description; }

private:
    int m_code = 0;
    std::string m_description;
};
