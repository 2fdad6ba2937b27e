// The limits that keep one client from holding the service.
#pragma once

#include <cstddef>

struct ServiceLimits {
    // The signer refuses to send more than 20,000 encoded characters; the form adds 16.
    size_t maxBodyBytes = 22000;
    size_t maxConnections = 512;  // accepted and not yet answered; more are told 503 at once
    size_t threads = 64;          // connections served at the same time
    int requestsPerMinute = 600;  // per peer address; 0 for no limit
    int requestSeconds = 10;      // a whole request must arrive within this time
    int idleSeconds = 5;          // the longest silence within a request
    // A lookup client asking for a persistent connection may send this many requests on one, and
    // wait this long between them; an idle one is closed sooner when connections queue.
    size_t keepAliveRequests = 100;
    int keepAliveSeconds = 2;
};
