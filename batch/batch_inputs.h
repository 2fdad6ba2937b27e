// The files one vanesign run signs and where each signed copy goes.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"

struct BatchFile {
    std::string input;
    std::string output;
    std::string problem;  // why the file cannot be signed; "" when it can
};

struct BatchInputs {
    std::vector<BatchFile> files;    // in the order given (a folder's files sorted by name)
    std::vector<std::string> notes;  // links left alone and the like, one line each
    std::string error;               // a list file that cannot be read: nothing is signed
};

// Expands FILE, FOLDER (its files; with recurse, those of its subfolders too) and @LISTFILE
// arguments. With an output folder, a file given by name goes to outputFolder + its name, and a
// file found in a FOLDER to outputFolder + its path below that FOLDER, so nothing lands outside
// it. Inside a FOLDER, links (and on Windows reparse points) to folders are never descended into
// and links to files are taken only when they lead to a file inside the FOLDER; the output folder
// itself is left out, so that signed outputs are not signed again. A name that does not exist,
// and a second input with the output path of an earlier one, get a problem; they are listed all
// the same, so that the result names them.
BatchInputs collectBatchInputs(const std::vector<std::string>& arguments, bool recurse,
                               OutputChoice output, const std::string& outputFolder);
