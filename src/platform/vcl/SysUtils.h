#pragma once
/// The class library's exception type and path routines. No Qt.

#include <exception>
#include <string>

/// Exception: the class library's base exception, carrying a message for the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

/// ExtractFilePath: the folder part of a path up to and including its last path
/// delimiter ("/"); empty when the path has none.
std::string ExtractFilePath(const std::string& path);

/// ExtractFileDir: the folder part of a path without its last delimiter ("/"), except
/// where that delimiter is the first character or follows another one, so that the
/// root keeps it: /home/user/list.txt gives /home/user, /list.txt gives /; empty when
/// the path has no delimiter.
std::string ExtractFileDir(const std::string& path);

/// DirectoryExists: whether the path names an existing folder; an empty path never does.
bool DirectoryExists(const std::string& path);
