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

} // namespace lumen
