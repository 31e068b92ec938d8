#pragma once
// Shared by the fuzzers that keep screens between inputs: a digest of what a
// node tree shows, to tell whether an input left it as the set-up did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"

namespace fuzz_support {

// The harness's own bookkeeping: not instrumented for coverage, so that it
// neither costs a counter per byte hashed nor shows the fuzzer features of
// the tree's shape that no packet handler reached.
#define FUZZ_SUPPORT_NO_COVERAGE __attribute__((no_sanitize("coverage")))

// A digest of what a node tree shows: every node's class, tag, order,
// visibility, place, size, scale, children, texts, colour and how many
// actions it runs. Nodes an action moves are taken by their action count
// only, so a running animation does not change the digest.
class ShownDigest {
public:
    // visibleOnly: a hidden node is taken as hidden, whatever it holds.
    FUZZ_SUPPORT_NO_COVERAGE static uint64_t Of(cocos2d::CCNode* root, bool visibleOnly = false) {
        ShownDigest d(visibleOnly);
        d.Walk(root);
        return d.hash_;
    }

private:
    explicit ShownDigest(bool visibleOnly) : visibleOnly_(visibleOnly) {}

    // Where a class keeps its colour and text parts, found once per class:
    // dynamic_cast compares class names with strcmp, and the fuzzer hooks
    // every such comparison (a tenth of a guild_packets run, and names in
    // its dictionary) for every node of every digest.
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    struct Parts {
        std::ptrdiff_t rgba;
        std::ptrdiff_t label;
    };
    FUZZ_SUPPORT_NO_COVERAGE static const Parts& PartsOf(cocos2d::CCNode* node) {
        static std::unordered_map<const std::type_info*, Parts> known;
        const std::type_info* type = &typeid(*node);
        auto it = known.find(type);
        if (it != known.end()) return it->second;
        Parts parts;
        parts.rgba = Offset(node, dynamic_cast<cocos2d::CCRGBAProtocol*>(node));
        parts.label = Offset(node, dynamic_cast<cocos2d::CCLabelProtocol*>(node));
        return known.emplace(type, parts).first->second;
    }
    static std::ptrdiff_t Offset(cocos2d::CCNode* node, const void* part) {
        return part ? static_cast<const char*>(part) - reinterpret_cast<const char*>(node) : kNone;
    }
    template <class P>
    static P* Part(cocos2d::CCNode* node, std::ptrdiff_t offset) {
        return offset == kNone ? nullptr : reinterpret_cast<P*>(reinterpret_cast<char*>(node) + offset);
    }

    // A word at a time: the digest runs over every shown node after every
    // input.
    FUZZ_SUPPORT_NO_COVERAGE void AddWord(uint64_t word) {
        hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }
    FUZZ_SUPPORT_NO_COVERAGE void Mix(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            AddWord(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p, size);
        AddWord(tail ^ (static_cast<uint64_t>(size) << 56));
    }
    template <class T>
    FUZZ_SUPPORT_NO_COVERAGE void Add(T value) {
        static_assert(sizeof(T) <= 8, "one word");
        uint64_t word = 0;
        std::memcpy(&word, &value, sizeof(T));
        AddWord(word);
    }

    FUZZ_SUPPORT_NO_COVERAGE void Walk(cocos2d::CCNode* node) {
        if (!node) return;
        // One process: the class's own type_info names it.
        Add(&typeid(*node));
        Add(node->getTag());
        Add(node->getZOrder());
        Add(node->isVisible());
        if (visibleOnly_ && !node->isVisible()) return;
        Add(node->getContentSize().width);
        Add(node->getContentSize().height);
        const Parts& parts = PartsOf(node);
        const unsigned actions = node->getActionManager()->numberOfRunningActionsInTarget(node);
        Add(actions);
        if (actions == 0) {
            Add(node->getPosition().x);
            Add(node->getPosition().y);
            Add(node->getScaleX());
            Add(node->getScaleY());
            Add(node->getRotation());
            if (cocos2d::CCRGBAProtocol* rgba = Part<cocos2d::CCRGBAProtocol>(node, parts.rgba)) {
                Add(rgba->getOpacity());
                const cocos2d::ccColor3B& c = rgba->getColor();
                Add(c.r);
                Add(c.g);
                Add(c.b);
            }
        }
        if (cocos2d::CCLabelProtocol* label = Part<cocos2d::CCLabelProtocol>(node, parts.label)) {
            const char* text = label->getString();
            if (text) Mix(text, std::strlen(text) + 1);
        }
        // Children in any order: siblings of one z-order change places when
        // one of them is added again.
        cocos2d::CCArray* children = node->getChildren();
        const unsigned count = children ? children->count() : 0;
        Add(count);
        uint64_t sum = 0;
        for (unsigned i = 0; i < count; ++i) {
            ShownDigest child(visibleOnly_);
            child.Walk(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)));
            sum += child.hash_;
        }
        Add(sum);
    }

    bool visibleOnly_;
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace fuzz_support
