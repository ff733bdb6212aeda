#include "store_changes.h"

namespace velmor {

StoreChanges &StoreChanges::instance()
{
    static StoreChanges changes;
    return changes;
}

} // namespace velmor
