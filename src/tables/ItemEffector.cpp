/*
 * Makes item effectors by looking their class id up in the shared factory.
 */
#include "tables/ItemEffector.h"

#include "tables/KDXFactory.h"

namespace Tessarine {

REF<ItemEffector> ItemEffector::CreateEffector(unsigned long long id) {
    return KDXFactoryT<unsigned long long, ItemEffector>::GetInstance()->Create(id);
}

}  // namespace Tessarine
