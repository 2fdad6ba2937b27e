// The settings of `vaneid serve`, from a config file of "name = value" lines and from the command
// line, whose options have the same names.
#pragma once

#include <string>
#include <vector>

#include "idservice/directory_policy.h"
#include "idservice/service_limits.h"

struct ServiceConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8080;
    std::string database;
    std::string outbox;
    std::string smtpRelay;  // "smtp://host:port"; the outbox is used when empty
    std::string portFile;
    std::string notaryKeyFile;   // the notary's key file, to sign the list and the certificates
    std::string notaryPassFile;  // its pass phrase, in a file only the service's user reads
    bool issueGiven = false;     // --issue was set; otherwise a notary key means "confirmed"
    DirectoryPolicy policy;
    ServiceLimits limits;
};

// Applies one setting; false with the reason in error for an unknown name or a bad value.
bool applySetting(ServiceConfig& config, const std::string& name, const std::string& value,
                  std::string& error);

// Reads a config file: blank lines and lines starting with "#" are skipped.
bool readConfigFile(ServiceConfig& config, const std::string& path, std::string& error);

// The names applySetting knows, for the help text.
const std::vector<std::pair<std::string, std::string>>& settingNames();
