#pragma once
// Autorelease pools: objects handed to autorelease() are released when the
// current pool is drained, which the director does once per frame.

#include <vector>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool() override;

    void addObject(CCObject* pObject);
    void removeObject(CCObject* pObject);
    // Releases every object once per time it was added.
    void clear();
    unsigned int count() const { return static_cast<unsigned int>(m_objects.size()); }

private:
    std::vector<CCObject*> m_objects;
};

class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();
    static void purgePoolManager();

    CCPoolManager();
    ~CCPoolManager();

    // Drains every pool (used at exit).
    void finalize();
    // A new innermost pool.
    void push();
    // Drains the innermost pool; the outermost one stays in place for the next frame.
    void pop();
    void removeObject(CCObject* pObject);
    void addObject(CCObject* pObject);
    CCAutoreleasePool* getCurReleasePool();

private:
    std::vector<CCAutoreleasePool*> m_pools;
};

}  // namespace cocos2d
