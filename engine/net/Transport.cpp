/*
 * Builds the default channel list afresh on each call, so callers own their copy.
 */
#include "engine/net/Transport.h"

namespace corvel::net {

std::vector<ChannelKind> DefaultChannels() {
  return {ChannelKind::ReliableOrdered, ChannelKind::Unreliable, ChannelKind::Reliable,
          ChannelKind::ReliableOrdered};
}

}  // namespace corvel::net
