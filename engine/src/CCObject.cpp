/*
 * Implements reference counting and delayed release. An object starts with one reference and
 * deletes itself when release brings the count to zero; autorelease lists it in the current pool,
 * which releases it when cleared. Pools form a stack, and each object counts its pool entries so
 * that its destructor knows whether to remove any.
 */
#include "cocos2d/CCObject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "cocos2d/CCAutoreleasePool.h"

namespace cocos2d {

// Does not return: it prints the failed condition and aborts the process.
void CCAssertFailed(const char* cond, const char* msg, const char* file, int line) {
    std::fprintf(stderr, "Cocos2d: Assert failed: %s (%s) at %s:%d\n", msg ? msg : "", cond, file, line);
    std::abort();
}

CCObject* CCCopying::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCAssert(false, "not implemented");
    return nullptr;
}

namespace ccobject_detail {
// Loader threads create images and byte arrays too.
std::atomic<unsigned int> g_nextObjectId{0};
}

// The counter is raised before use, so the first id is 1. The creator owns the first reference.
CCObject::CCObject() : m_uID(++ccobject_detail::g_nextObjectId), m_nLuaID(0), m_uReference(1), m_uAutoReleaseCount(0) {}

CCObject::~CCObject() {
    // An object deleted while a pool still lists it must leave the pool.
    if (m_uAutoReleaseCount > 0) CCPoolManager::sharedPoolManager()->removeObject(this);
}

void CCObject::release() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    --m_uReference;
    if (m_uReference == 0) delete this;
}

void CCObject::retain() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    ++m_uReference;
}

// Hands one reference to the pool without raising the count. Calling it twice lists the object
// twice and means two later releases, so each call needs a reference to give up.
CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

// ---- pools ----

CCAutoreleasePool::CCAutoreleasePool() {}

CCAutoreleasePool::~CCAutoreleasePool() { clear(); }

void CCAutoreleasePool::addObject(CCObject* pObject) {
    m_objects.push_back(pObject);
    ++pObject->m_uAutoReleaseCount;
}

// Removes every entry of the object, going backwards so that erasing doesn't skip one.
void CCAutoreleasePool::removeObject(CCObject* pObject) {
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (m_objects[i] == pObject) {
            m_objects.erase(m_objects.begin() + static_cast<long>(i));
            --pObject->m_uAutoReleaseCount;
        }
    }
}

void CCAutoreleasePool::clear() {
    // Releasing may autorelease new objects into this pool: take the list first.
    while (!m_objects.empty()) {
        std::vector<CCObject*> batch;
        batch.swap(m_objects);
        for (size_t i = batch.size(); i-- > 0;) {
            CCObject* o = batch[i];
            // Lowered before the release, so that a destructor run by it doesn't search the pools
            // for an entry already taken out.
            --o->m_uAutoReleaseCount;
            o->release();
        }
    }
}

namespace ccobject_detail {
CCPoolManager* g_poolManager = nullptr;
}

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (!ccobject_detail::g_poolManager) ccobject_detail::g_poolManager = new CCPoolManager();
    return ccobject_detail::g_poolManager;
}

void CCPoolManager::purgePoolManager() {
    CCPoolManager* m = ccobject_detail::g_poolManager;
    ccobject_detail::g_poolManager = nullptr;
    delete m;
}

CCPoolManager::CCPoolManager() {}

CCPoolManager::~CCPoolManager() {
    finalize();
    for (CCAutoreleasePool* p : m_pools) {
        p->clear();
        delete p;
    }
    m_pools.clear();
}

void CCPoolManager::finalize() {
    for (CCAutoreleasePool* p : m_pools) p->clear();
}

void CCPoolManager::push() { m_pools.push_back(new CCAutoreleasePool()); }

void CCPoolManager::pop() {
    if (m_pools.empty()) return;
    m_pools.back()->clear();
    // The bottom pool is emptied but kept, so one pool remains for later autoreleases.
    if (m_pools.size() > 1) {
        delete m_pools.back();
        m_pools.pop_back();
    }
}

void CCPoolManager::removeObject(CCObject* pObject) {
    for (CCAutoreleasePool* p : m_pools) p->removeObject(pObject);
}

void CCPoolManager::addObject(CCObject* pObject) { getCurReleasePool()->addObject(pObject); }

CCAutoreleasePool* CCPoolManager::getCurReleasePool() {
    // The first pool is made on demand, so autorelease works before any push.
    if (m_pools.empty()) push();
    return m_pools.back();
}

}  // namespace cocos2d
