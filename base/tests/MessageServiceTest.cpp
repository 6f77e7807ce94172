/*
 * Checks how the message service fills parameters into exception texts, follows the language of
 * the current vCNls manager and routes exception reports to trace objects. The fixture creates the
 * manager first and then fetches the service, which lives on when a manager is released. Two
 * callbacks collect the reported texts in namespace-scope lists, so that the routing can be
 * counted.
 */
#include "base/MessageService.h"
#include "base/Nls.h"
#include "base/NlsThrow.h"
#include "base/QTrace.h"
#include "base/QTraceChannel.h"
#include "base/tests/NlsTestSupport.h"

#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

using namespace Quorin;
using namespace nlstest;

namespace {

// The registry member is built before SetUp and destroyed after TearDown, so the manager lives
// wholly inside the scoped registry.
class MessageService : public ::testing::Test {
protected:
    void SetUp() override
    {
        nls = vCNls::Instance(false); // makes the service the exceptions' text source
        texts = nls->addResource(basePath("NlsTest"), none);
        service = CQMessageService::Instance();
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override { vCNls::releaseInstance(); }

    mox::testing::ScopedRegistry registry;
    HINSTANCE none = nullptr;
    vCNls* nls = nullptr;
    vCNlsText* texts = nullptr;
    CQMessageService* service = nullptr;
};

} // namespace

TEST_F(MessageService, ExceptionTextsGetTheirParameters)
{
    const vCNlsException::ResourceNotFound withHash(1, "Bibliothek #1# fehlt", "f.cpp", 7, "x::y 1", "A.DLL");
    EXPECT_EQ(withHash.ToString(), "Bibliothek A.DLL fehlt");
    const vCNlsException::ResourceNotFound withPercent(1, "Bibliothek %1 fehlt", "f.cpp", 7, "x::y 1", "A.DLL");
    EXPECT_EQ(withPercent.ToString(), "Bibliothek A.DLL fehlt");
    // Without parameters the text comes back unchanged, "%" and "#" included.
    const vCNlsException::ResourceNotFound plain(1, "100% #1#", "f.cpp", 7, "x::y 1");
    EXPECT_EQ(plain.ToString(), "100% #1#");
}

TEST_F(MessageService, UsesOnlyTheFirstTenParameters)
{
    std::vector<CQString> parameters;
    for (int i = 1; i <= 12; ++i)
        parameters.push_back("p" + std::to_string(i));
    CQString out;
    // Twelve parameters go in: #10# must be read as one number, not as #1# with a rest, and #11#
    // stays as written although an eleventh value exists.
    service->getExceptionText(out, false, "Nls", 0, "#1# #10# #11#", parameters);
    EXPECT_EQ(out, "p1 p10 #11#");
}

TEST_F(MessageService, ResourceTextWithoutComponentGivesTheErrorString)
{
    CQString out;
    service->getExceptionText(out, true, "Nls", 6, "ignored", {"a"});
    // rfind from position 0 can match at the start alone, which makes this a prefix test; what
    // follows the site's tag is left open.
    EXPECT_EQ(out.rfind("Error: Rc = (1/0x0001); there is no resource available; Source = <vCNls::getResourceId 1/", 0),
              0u)
        << out;
    EXPECT_EQ(out.substr(out.size() - 2), ">;");
    service->getText(out, "Nls", 6);
    EXPECT_EQ(out.rfind("Error: Rc = (1/0x0001); there is no resource available;", 0), 0u) << out;
    // The fixture gave its texts to the manager, which does not make Nls a component of the
    // service.
    EXPECT_EQ(service->findComponent("Nls"), nullptr);
}

TEST_F(MessageService, FollowsTheModulesLanguage)
{
    CQString code;
    EXPECT_EQ(service->languageManager()->getLanguage(code), "DEU");
    nls->changeLanguage("ENG");
    EXPECT_EQ(service->languageManager()->getLanguage(code), "ENG");
    // A refused change leaves both where they were.
    nls->changeLanguage("../ENG");
    EXPECT_EQ(service->languageManager()->getLanguage(code), "ENG");
}

TEST_F(MessageService, FollowsAModuleManagerCreatedAgain)
{
    // A module that deactivates and activates its language support again
    // gets a fresh manager; the service, created once, listens to it too.
    vCNls::releaseInstance();
    // The service pointer from SetUp stays in use, whereas texts still comes from the released
    // manager and must not be used below.
    nls = vCNls::Instance(false);
    nls->addResource(basePath("NlsTest"), none);
    nls->changeLanguage("ENG");
    CQString code;
    EXPECT_EQ(service->languageManager()->getLanguage(code), "ENG");
}

TEST_F(MessageService, LanguageExceptionsReadTheirErrorString)
{
    CQString out;
    try {
        // Id 999 has no text, so the read throws with code 1814, which is 0x0716 in hexadecimal.
        nls->readNlsText(out, texts, 999);
        FAIL() << "no exception";
    } catch (const vCNlsException::BaseException& e) {
        EXPECT_EQ(e.ToString(), "::LoadString");
        EXPECT_EQ(e.getComponent(), "Nls");
        EXPECT_EQ(e.getErrorString().rfind(
                      "Error: Rc = (1814/0x0716); ::LoadString; Source = <vCNlsResource::loadNlsText 1/", 0),
                  0u)
            << e.getErrorString();
    }
}

namespace {

// The callbacks take no context argument, so their results go to these lists; the test clears both
// first because they outlast a single run.
std::vector<CQString> ownRecords;
std::vector<CQString> defaultRecords;

void toOwn(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString& text, std::uint32_t,
           std::uint32_t, std::uint32_t, std::int32_t)
{
    ownRecords.push_back(text);
}

void toDefault(std::int32_t, const CQString&, std::int32_t, const CQString&, const CQString& text, std::uint32_t,
               std::uint32_t, std::uint32_t, std::int32_t)
{
    defaultRecords.push_back(text);
}

} // namespace

TEST_F(MessageService, ExceptionReportsGoToTheTraceObjectOfTheirChannel)
{
    ownRecords.clear();
    defaultRecords.clear();
    CQTrace own;
    own.configure(0, 0, 2, CQTraceChannel::KindCallback, 1000000, false);
    own.setCallback(&toOwn);
    CQTrace::defaultConfigure(0, 0, 2, CQTraceChannel::KindCallback, 1000000, false);
    CQTrace::defaultSetCallback(&toDefault);

    service->setTrace(1, &own, true);
    const vCNlsException::ResourceNotFound e(1, "report", "f.cpp", 7, "x::y 1");
    e.writeTrace(1);
    for (std::int32_t channel : {0, 2, -1}) // no entry, beyond the table, negative
        e.writeTrace(channel);
    service->setTrace(1, &own, false); // switched off
    e.writeTrace(1);
    // own is a local object, so the service has to let go of its pointer before the test returns.
    service->setTrace(1, nullptr, false);
    CQTrace::releaseDefault();

    EXPECT_EQ(ownRecords, std::vector<CQString>{"report"});
    // Channels 0, 2 and -1 give three reports and the switched-off channel 1 gives the fourth: a
    // report without its own trace object falls back to the default one.
    EXPECT_EQ(defaultRecords.size(), 4u);
}
