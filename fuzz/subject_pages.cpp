// Reads arbitrary bytes as a subject page into every subject kind the game
// registers, on a hero of the sample world's tables: the page is loaded, the
// loading finished, the subject written back and the written page loaded into
// a fresh subject of the same kind. Nothing may fault, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/VMemFile.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"

namespace subject_pages_fuzz {

using Tessarine::QMHeroUnit;
using Tessarine::QMSubject;
using Tessarine::QMSubjectFactory;

// Pages fit one frame.
const size_t kMaxInput = 65536;

bool Setup() {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_ASSETS_DIR);
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    QMSubjectFactory::RegisterAllFactory();
    return true;
}

// A hero above every kind's opening level, so that each kind is made.
stl::shared_ptr<QMHeroUnit> MakeHero() {
    static REF<Tessarine::RoleAttribute> record;
    if (!record) {
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = "fuzz";
        record->Level = 60;
    }
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    hero->attribute = record.get();
    return hero;
}

stl::shared_ptr<QMSubject> MakeSubject(const char* name, QMHeroUnit* hero, unsigned bit) {
    stl::shared_ptr<QMSubject> subject = QMSubjectFactory::CreateSubject(name);
    if (subject && !subject->Initialize(hero, bit, nullptr)) subject.reset();
    return subject;
}

}  // namespace subject_pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = subject_pages_fuzz;
    static const bool ready = f::Setup();
    (void)ready;
    if (size > f::kMaxInput) return 0;
    const kdx_singlebyte::XString page(reinterpret_cast<const char*>(data), static_cast<long>(size));
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = f::MakeHero();

    size_t count = 0;
    const Tessarine::QMSubjectFactory::KindEntry* kinds = Tessarine::QMSubjectFactory::GetKindTable(&count);
    for (size_t i = 0; i < count; ++i) {
        const char* name = kinds[i].name;
        stl::shared_ptr<Tessarine::QMSubject> subject = f::MakeSubject(name, hero.get(), static_cast<unsigned>(i));
        if (!subject) continue;
        if (!Tessarine::LoadSubjectPage(*subject, page)) continue;
        subject->FinishSerializeXml(1, 0);

        kdx_singlebyte::XmlNode written;
        written.m_NameText.name = name;
        subject->SerializeXml(written, 0, 0);
        VMemFile file;
        if (!file.Open(nullptr, 0) || !written.Write(file, 0)) continue;
        const kdx_singlebyte::XString text(reinterpret_cast<const char*>(file.GetMemory()),
                                           static_cast<long>(file.GetLength()));
        stl::shared_ptr<Tessarine::QMSubject> again = f::MakeSubject(name, hero.get(), static_cast<unsigned>(i));
        if (again && Tessarine::LoadSubjectPage(*again, text)) again->FinishSerializeXml(1, 0);
    }
    return 0;
}
