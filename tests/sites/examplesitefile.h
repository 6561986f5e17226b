#pragma once

#include <QByteArray>

namespace Orvanta::Testing {

// Two sites as a user's site file holds them; the second has no colour.
inline const QByteArray exampleSiteFile = R"([
  {
    "color" : "green",
    "host" : "192.0.2.10",
    "id" : "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53",
    "name" : "Build server",
    "port" : 21,
    "username" : "deploy"
  },
  {
    "host" : "198.51.100.7",
    "id" : "1F0A6C9B-73E2-4B58-A1D4-0C8E5B2F9A16",
    "name" : "Archive",
    "port" : 2121,
    "username" : ""
  }
])";

} // namespace Orvanta::Testing
