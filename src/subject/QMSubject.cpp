/*
 * Ties subjects to the hero and lets a major subject create, load, save and notify its minors.
 * Ownership runs downward through shared pointers, while owner and parent are plain back pointers.
 * AddSubject files a minor twice: by name for lookup and notices, and in a list that keeps the
 * order of adding for saving and index access. A major must be initialized before it takes minors,
 * since they receive its owner and bit.
 */
#include "subject/QMSubject.h"

#include "subject/QMSubjectFactory.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmsubject_detail {

// The name of a subject, or null when it has none to be filed under.
const char* UsableSubjectName(const QMSubject& subject) {
    const char* name = subject.get_SubjectName();
    return (name && *name) ? name : nullptr;
}

// The table's subjects in table order.
std::vector<stl::shared_ptr<QMSubject>> TableSnapshot(const QMMajorSubject::MinorMap& table) {
    // The copied pointers also keep the minors alive during the walk. Table order is the hash
    // map's, not the order of adding.
    std::vector<stl::shared_ptr<QMSubject>> out;
    out.reserve(table.size());
    for (const auto& entry : table) out.push_back(entry.second);
    return out;
}

}  // namespace qmsubject_detail

QMSubject::QMSubject() : dirtyBit(0), owner(nullptr), parent(nullptr) {}

QMSubject::~QMSubject() {}

bool QMSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    owner = ownerHero;
    dirtyBit = bit;
    parent = parentSubject;
    return true;
}

void QMSubject::StrikeDirty(QMSubject*) {
    // A minor passes the call up and leaves the mask to the subject at the top: with bit 0x10
    // there, the hero's mask gains 0x10 and keeps its other bits.
    if (parent) {
        parent->StrikeDirty(this);
        return;
    }
    // Not attached yet: nobody to tell.
    if (owner) owner->dirtyMask |= dirtyBit;
}

// 100 is the least number of buckets to start with, not a limit on minors.
QMMajorSubject::QMMajorSubject() : minorsByName(100, KDX::hash_string(), KDX::equal_string()) {}

QMMajorSubject::~QMMajorSubject() {}

bool QMMajorSubject::AddSubject(const stl::shared_ptr<QMSubject>& minor) {
    if (!minor) return false;
    const char* name = qmsubject_detail::UsableSubjectName(*minor);
    if (!name) return false;
    const kdx_singlebyte::XString key(name);
    if (minorsByName.find(key) != minorsByName.end()) return false;
    // Initialize runs before either container changes, so a refusal leaves nothing half filed.
    if (!minor->Initialize(owner, dirtyBit, this)) return false;
    minorsByName.emplace(key, minor);
    minorList.push_back(minor);
    return true;
}

stl::shared_ptr<QMSubject> QMMajorSubject::EnableSubject(const char* name) {
    if (!name) return stl::shared_ptr<QMSubject>();
    auto found = minorsByName.find(kdx_singlebyte::XString(name));
    if (found != minorsByName.end()) return found->second;
    stl::shared_ptr<QMSubject> made = QMSubjectFactory::CreateSubject(name);
    if (!made || !AddSubject(made)) return stl::shared_ptr<QMSubject>();
    // Only a newly made minor gets here. While loading, this runs before the minor's own element
    // is read.
    made->FinishSerializeXml(true, true);
    return made;
}

bool QMMajorSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) {
    if (load) {
        kdx_singlebyte::XmlNode* minors = node.FindFirstNode("__MS__");
        if (!minors) return true;
        // Hold the children: a minor's load must not pull the list away under us.
        const std::vector<REF<kdx_singlebyte::XmlNode>> children = minors->m_Nodes;
        for (const REF<kdx_singlebyte::XmlNode>& child : children) {
            if (!child) continue;
            stl::shared_ptr<QMSubject> minor = EnableSubject(child->m_NameText.name.c_str());
            // A child that yields no minor is passed over, and a minor's false result does not
            // stop the rest.
            if (minor) minor->SerializeXml(*child, load, flag);
        }
        return true;
    }
    // Without minors no "__MS__" is written, which loading accepts as nothing to do.
    if (minorList.empty()) return true;
    kdx_singlebyte::XmlNode* minors = node.AddNode(kdx_singlebyte::XString("__MS__"));
    for (const stl::shared_ptr<QMSubject>& minor : minorList) {
        const char* name = qmsubject_detail::UsableSubjectName(*minor);
        if (!name) continue;
        kdx_singlebyte::XmlNode* child = minors->AddNode(kdx_singlebyte::XString(name));
        minor->SerializeXml(*child, false, flag);
    }
    return true;
}

// A minor reacting to a notice may add minors; walk a copy of the table.
void QMMajorSubject::OnOwnerLevelChanged(int level) {
    // A minor added during the walk is not in the copy and misses this notice.
    for (const stl::shared_ptr<QMSubject>& minor : qmsubject_detail::TableSnapshot(minorsByName))
        minor->OnOwnerLevelChanged(level);
}

void QMMajorSubject::OnOwnerNameChanged(const kdx_singlebyte::XString& oldName,
                                        const kdx_singlebyte::XString& newName) {
    for (const stl::shared_ptr<QMSubject>& minor : qmsubject_detail::TableSnapshot(minorsByName))
        minor->OnOwnerNameChanged(oldName, newName);
}

int QMMajorSubject::get_NumMinor() const {
    return static_cast<int>(minorList.size());
}

stl::shared_ptr<QMSubject> QMMajorSubject::get_MinorSubject(int index) {
    // The index counts from 0 in the order of adding; a value outside the list gives an empty
    // pointer.
    if (index < 0 || static_cast<size_t>(index) >= minorList.size()) return stl::shared_ptr<QMSubject>();
    return minorList[static_cast<size_t>(index)];
}

}  // namespace Tessarine
