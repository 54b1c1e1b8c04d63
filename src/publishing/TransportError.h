#pragma once

#include "model/DescribedError.h"

namespace lumen {

// The network itself failed (refused, timed out, TLS, reset): no answer from the service at all.
// Its description is the network layer's own text; the publish run puts "Keine Verbindung: " in front.
class TransportError : public DescribedError
{
public:
    using DescribedError::DescribedError;
};

// The request went out (all of it or a part) and no answer came: a timeout, the connection closed
// after sending, the network gone. The service may have acted on it, so for a post this is unclear,
// not failed: sent again, it must carry the same idempotency key.
class UnansweredError : public TransportError
{
public:
    using TransportError::TransportError;
};

} // namespace lumen
