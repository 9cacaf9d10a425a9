#pragma once

// What the fuzz targets share: a check that aborts (libFuzzer reports it with the input), a silent
// message facility (a target must never wait for a window), and the input as text.
#include "session/messages/MessagePresenter.h"
#include "session/messages/Messages.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Answers every message with its default and keeps nothing.
class SilentMessages : public MessagePresenter
{
public:
    int present(MessageRequest &request) override { return request.defaultAnswer; }
};

inline void silenceMessages()
{
    static const bool installed = [] {
        Messages::setPresenter(std::make_shared<SilentMessages>());
        return true;
    }();
    (void)installed;
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace FuzzSupport
