// The directory over HTTP: the signer's form POST, the lookups and the health check, with the
// limits of ServiceLimits. One log line a request goes to the log sink.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "idservice/directory.h"
#include "idservice/entry_store.h"
#include "idservice/revocation_list.h"
#include "idservice/service_limits.h"

inline constexpr const char* kSubmitPath = "/cgi-bin/submitid.cgi";

class HttpService {
  public:
    // revocationList, when given, serves the signed list at /revoked.txt.
    HttpService(Directory& directory, EntryStore& store, ServiceLimits limits,
                std::function<void(const std::string&)> log,
                RevocationList* revocationList = nullptr);
    ~HttpService();

    // Binds host:port (port 0: any free port); the port bound, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); requests in flight are finished before it returns.
    bool run();
    void stop();

  private:
    class Server;
    std::unique_ptr<Server> server_;
};
