// The exception root of the program. Every failure carries a message text; a layer
// above wraps the message of the layer below in its own text, so the message is
// all a caller needs to log.
#pragma once

#include <stdexcept>
#include <string>

namespace sirko {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised when a text cannot be converted to the requested type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raised by dataset operations used in the wrong state or on a missing field.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Raised for an index out of range (lists, parameter positions, registry lookups).
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a file operation fails; the message names the file.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Raised when an abstract operation of a base class is called.
class EAbstractError : public Exception {
public:
    EAbstractError() : Exception("Abstrakt metode kalt") {}
};

} // namespace sirko
