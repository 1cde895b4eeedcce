// The exception family for fatal failures and failed loads.
#pragma once

#include <string>

namespace tav::util {

// Thrown by value, caught by reference. The message is the whole report.
class Error {
public:
	Error() = default;
	explicit Error(std::string message) : error_message(std::move(message)) {}

	std::string error_message;
};

// The vertex cache cannot grow.
class MemoryError : public Error {
public:
	explicit MemoryError(const std::string &detail) : Error("Memory error: " + detail) {}
};

// A file exists but cannot be read whole or does not parse.
class LoadError : public Error {
public:
	explicit LoadError(const std::string &detail) : Error("Load error: " + detail) {}
};

// A named file is neither in the data archive nor on disk.
class FileNotFoundError : public Error {
public:
	explicit FileNotFoundError(const std::string &detail) : Error("File not found: " + detail) {}
};

// An OpenGL object cannot be made.
class GLError : public Error {
public:
	explicit GLError(const std::string &detail) : Error("OpenGL error: " + detail) {}
};

} // namespace tav::util
