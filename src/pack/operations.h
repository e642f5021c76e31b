// The operations between which Query2 chooses. Each answers a failure with its detail.
#pragma once

#include "pack/service.h"

namespace pack {

Failure QueryArchive(QueryParameters& parameters);
Failure ListEntries(ListParameters& parameters);
// Sets the request's status and failure. `first` begins the enumeration.
void EnumerateEntries(Request& request, bool first, EnumerateParameters& parameters);
Failure UnpackFiles(const UnpackParameters& parameters, bool delete_after);

// In the backup form an item that finds no file gives a delete entry.
enum class PackForm { plain, backup };
Failure PackFiles(const PackRecord& record, PackForm form);
Failure PackBackup(const BackupParameters& parameters);

}  // namespace pack
