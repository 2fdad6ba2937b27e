/*
 * Applies the directory's rules to a submitted form and to an operator's decisions. A submission
 * is checked first, then decided inside a store transaction that yields a Decision, and only
 * afterwards is mail sent, so no mail goes out for a change that could not be stored. An ADD parks
 * its data as pending, a CONFIRM with the right code publishes it and may bring in the notary, and
 * a REVOKE ends the entry for good. Mail is marked as sent in a separate update after sending,
 * which lets a repeated request send what failed before.
 */
#include "idservice/directory.h"

#include "idserver/id_entry.h"
#include "idservice/confirmation_numbers.h"
#include "idservice/mail_message.h"
#include "idservice/notary.h"
#include "idservice/submission_check.h"
#include "platform/time_text.h"

namespace {

// Indexed by the numeric value of IdAction in submit, so the order here must follow that
// enumeration.
const char* kActionNames[] = {"ADD", "CONFIRM", "REVOKE"};

std::string when(int64_t seconds) { return formatUtcTime(static_cast<int32_t>(seconds)); }

// What the rules decided inside the transaction.
struct Decision {
    int status = 200;
    std::string text;
    bool mail = false;  // the numbers still have to be mailed
};

Decision refused(int status, std::string text) { return {status, std::move(text), false}; }

// Leaves out the contact address, which decideAdd stores separately for mailing and which
// therefore never reaches the published fields.
PublicFields publicFieldsOf(const IdEntryFields& f) {
    return {f.ownerName, f.address, f.webPage, f.signedFiles};
}

std::string confirmationMailBody(const std::string& id, const std::string& first,
                                 const std::string& second) {
    return "Your ID entry for the signature\r\n"
           "ID = " +
           id +
           "\r\n"
           "has been received by the Signature ID Server.\r\n"
           "\r\n"
           "To list it, open Submit to ID Server in Quorvane File Signer again, choose\r\n"
           "\"Confirm\", enter the two numbers below into the fields of the same names and\r\n"
           "click Submit:\r\n"
           "\r\n"
           "Conf. #1: " +
           first +
           "\r\n"
           "Conf. #2: " +
           second +
           "\r\n"
           "\r\n"
           "If you did not submit this entry, ignore this message: nothing is listed\r\n"
           "without these numbers.\r\n";
}

Decision decideAdd(const CheckedSubmission& s, const DirectoryPolicy& policy, Entry& e) {
    const std::string& id = s.request.signatureId;
    // The same ADD sent again keeps its numbers and its count of wrong tries; new ones would make
    // the mail already sent useless. Mail is asked for again only if the earlier one was not
    // recorded as sent.
    if (e.hasPending && e.addDigest == s.digest) {
        Decision d{200, "", !e.mailed};
        d.text = "Your ID entry for signature " + id +
                 " has already been received.\r\nThe two confirmation numbers have been sent to " +
                 e.contactEmail +
                 ". Choose Confirm, enter them as Conf. #1 and Conf. #2 and click Submit.";
        return d;
    }
    std::string first, second;
    // Drawn before the entry is touched, so a failure leaves it as it was.
    if (!issueConfirmationNumbers(policy.confirmModulus, policy.confirmResidue, first, second)) {
        return refused(503,
                       "The Signature ID Server cannot issue confirmation numbers just now. "
                       "Please try again later.");
    }
    e.validFrom = s.request.validity[0];
    e.validTo = s.request.validity[1];
    e.newestDate = s.date;
    // A different ADD replaces one still waiting: its numbers stop working and the tries start
    // again from zero. The state and the published fields are not changed here, so a listed entry
    // goes on showing its old data until the new one is confirmed.
    e.hasPending = true;
    e.pending = publicFieldsOf(s.record.fields);
    e.contactEmail = s.record.fields.contactEmail;
    e.first = first;
    e.second = second;
    e.wrongTries = 0;
    e.addDigest = s.digest;
    e.mailed = false;
    // Kept apart from certificateRequest until the confirmation, so the notary does not work from
    // an unconfirmed request.
    e.pendingRequest = s.requestText;
    Decision d{200, "", true};
    d.text = "Your ID entry for signature " + id +
             " has been received.\r\nTwo confirmation numbers have been sent to " + e.contactEmail +
             ". When they arrive, open this dialog again, choose Confirm, enter them as Conf. #1 "
             "and Conf. #2 and click Submit.\r\n" +
             (e.state == EntryState::Confirmed
                  ? "Your listed entry stays as it is until the change is confirmed."
                  : "Your signature is listed once it is confirmed.");
    return d;
}

// The notary's part of a successful confirmation, in its transaction.
void certifyConfirmed(const DirectoryPolicy& policy, const SignatureKey* notaryKey, int64_t now,
                      const NextSerial& serials, Entry& e) {
    // Issuing needs a policy that allows it, a notary key and a stored request; without any one of
    // them the confirmation still succeeds, just without a certificate.
    if (policy.issue == IssuePolicy::None || !notaryKey || e.certificateRequest.empty()) return;
    if (policy.issue == IssuePolicy::Review) {
        // Waits here until approve or reject picks it up; both accept only a queued certificate.
        e.certificateState = CertificateState::Queued;
        return;
    }
    // The outcome is not looked at: the entry stays confirmed even when no certificate could be
    // made.
    issueEntryCertificate(e, *notaryKey, policy.notaryName, now, serials);
}

Decision decideConfirm(const CheckedSubmission& s, const DirectoryPolicy& policy,
                       const SignatureKey* notaryKey, int64_t now, const NextSerial& serials,
                       Entry& e) {
    const std::string& id = s.request.signatureId;
    // A repeat of the CONFIRM that succeeded, for instance after a lost reply. The numbers are
    // already cleared by then, so without this case it would be refused below as having nothing to
    // confirm. Its status 200 also lets submit retry a certificate mail that failed.
    if (e.state == EntryState::Confirmed && !e.hasPending && e.lastDigest == s.digest) {
        return {200, "Your signature " + id + " is listed at the Signature ID Server.", false};
    }
    if (!e.hasPending) {
        return refused(409, "No confirmation numbers are waiting for signature " + id +
                                ". Please submit your entry with Add/Update first; the numbers "
                                "are then sent to your contact e-mail address.");
    }
    // Tested before the code is compared, so even the right code is refused once the tries are
    // used up.
    if (e.wrongTries >= kMaxWrongConfirmations) {
        return refused(409, "The confirmation numbers for signature " + id +
                                " were entered wrongly too many times and are no longer valid. "
                                "Please submit your entry with Add/Update again to receive new "
                                "numbers.");
    }
    // The request carries a code rather than the two numbers, so the expected code is worked out
    // from the stored numbers, the ID and the policy's constant.
    const std::string expected = confirmationCode(policy.confirmConstant, id, e.first, e.second);
    if (!sameCode(expected, s.record.confirmationCode)) {
        // With a limit of 5, the first wrong code leaves 4 tries and the fifth leaves none; a
        // sixth request gets the 409 above. Status 403 matters here, because submit stores the
        // entry for it and would otherwise lose the count.
        ++e.wrongTries;
        const int left = kMaxWrongConfirmations - e.wrongTries;
        Decision d{403, "", false};
        d.text = "The confirmation numbers are not the ones sent for signature " + id +
                 ". Please check Conf. #1 and Conf. #2 in the e-mail and try again. " +
                 (left > 0 ? std::to_string(left) + " tries are left for these numbers."
                           : "No tries are left: please submit with Add/Update again to "
                             "receive new numbers.");
        return d;
    }
    e.state = EntryState::Confirmed;
    // Copied before pending is reset a few lines down.
    e.published = e.pending;
    e.confirmedAt = s.date;
    e.newestDate = std::max(e.newestDate, s.date);
    e.hasPending = false;
    e.pending = PublicFields{};
    e.first.clear();
    e.second.clear();
    e.wrongTries = 0;
    e.addDigest.clear();
    // Lets the case at the top recognise this same request when it comes again.
    e.lastDigest = s.digest;
    // Must happen before certifyConfirmed, which does nothing while certificateRequest is empty.
    e.certificateRequest = std::move(e.pendingRequest);
    e.pendingRequest.clear();
    certifyConfirmed(policy, notaryKey, now, serials, e);
    return {200,
            "Your signature " + id +
                " is now listed at the Signature ID Server.\r\nAnyone who receives a file you "
                "signed can look it up under its ID.",
            false};
}

Decision decideRevoke(const CheckedSubmission& s, int64_t now, Entry& e) {
    const std::string& id = s.request.signatureId;
    // Only a missing entry is refused; one whose ADD was never confirmed can be revoked too.
    if (!e.exists) {
        return refused(409, "The Signature ID Server has no entry for signature " + id +
                                ", so there is nothing to revoke.");
    }
    e.state = EntryState::Revoked;
    // The directory's own clock is recorded, not the date in the request, while newestDate follows
    // the request's date.
    e.revokedAt = now;
    e.newestDate = std::max(e.newestDate, s.date);
    e.hasPending = false;
    e.first.clear();
    e.second.clear();
    e.lastDigest = s.digest;
    // Takes a waiting certificate out of the operator's queue, so a later approve finds nothing to
    // issue. A certificate in another state keeps that state.
    if (e.certificateState == CertificateState::Queued) e.certificateState = CertificateState::None;
    return {200,
            "Your signature " + id + " has been revoked at the Signature ID Server on " +
                when(now) +
                ".\r\nThe revocation is final: files you sign with it from now on will be "
                "reported as signed with a revoked signature.",
            false};
}

}  // namespace

Directory::Directory(EntryStore& store, Mailer& mailer, DirectoryPolicy policy,
                     std::function<int64_t()> clock, const SignatureKey* notaryKey)
    : store_(store),
      mailer_(mailer),
      policy_(std::move(policy)),
      clock_(std::move(clock)),
      notaryKey_(notaryKey) {}

bool Directory::mailCertificate(const std::string& id) {
    Entry e;
    if (store_.find(id, e) != StoreStatus::Ok) return false;
    // True also when there is nothing to send, so success does not prove that a mail went out just
    // now.
    if (e.certificateState != CertificateState::Issued || e.certificateMailed) return true;
    MailMessage m;
    std::string text;
    if (!certificateMail(e, policy_.mailFrom, m) || !composeMail(m, clock_(), text) ||
        !mailer_.send(m.from, m.to, text)) {
        return false;
    }
    // The mail is sent outside any transaction, so the entry may change meanwhile. The serial lets
    // the update below mark only the certificate that was actually mailed.
    const int64_t serial = e.certificateSerial;
    return store_.update(id, [&](Entry& now) {
        if (now.certificateState != CertificateState::Issued || now.certificateSerial != serial) {
            return false;
        }
        // Set after sending, not before: if this update fails, the certificate may be mailed
        // twice, but it is not taken as delivered when it was not.
        now.certificateMailed = true;
        return true;
    }) == StoreStatus::Ok;
}

OperatorResult Directory::approve(const std::string& id) {
    // Checked first because the key is dereferenced inside the transaction.
    if (!notaryKey_) return {false, "approving needs the notary's key (--notary-key)"};
    const int64_t now = clock_();
    OperatorResult result;
    StoreStatus status = store_.transact(id, [&](Entry& e, const NextSerial& serials) {
        if (!e.exists) {
            result.message = "there is no entry for the signature ID " + id;
            return false;
        }
        if (e.certificateState != CertificateState::Queued) {
            result.message = "no certificate waits for approval for " + id;
            return false;
        }
        // Only Issued returns true and has the entry stored. The other outcomes leave a reason in
        // result.message and fall through to return false, so result.ok stays false.
        switch (issueEntryCertificate(e, *notaryKey_, policy_.notaryName, now, serials)) {
            case IssueOutcome::Issued: result.ok = true; return true;
            case IssueOutcome::Revoked: result.message = id + " is revoked"; break;
            case IssueOutcome::Expired: result.message = "the key of " + id + " has expired"; break;
            case IssueOutcome::Unreadable:
                result.message = "the stored request of " + id + " cannot be read";
                break;
            case IssueOutcome::Unavailable:
                result.message = "the certificate for " + id + " could not be made";
                break;
        }
        return false;
    });
    // Comes before the look at result, which may already say ok although nothing was stored.
    if (status == StoreStatus::Unavailable) return {false, "the database cannot be used just now"};
    if (!result.ok) return result;
    // Mailing follows the stored issue and cannot undo it. A failure here therefore gives ok false
    // with a certificate that exists, and the message tells the operator where it is served.
    if (!mailCertificate(id)) {
        return {false, "the certificate for " + id +
                           " was issued but its mail was not accepted; it is served at "
                           "/certificates/" +
                           id + ".cer"};
    }
    return {true, "issued and mailed the certificate for " + id};
}

OperatorResult Directory::reject(const std::string& id) {
    OperatorResult result;
    StoreStatus status = store_.update(id, [&](Entry& e) {
        if (!e.exists) {
            result.message = "there is no entry for the signature ID " + id;
            return false;
        }
        if (e.certificateState != CertificateState::Queued) {
            result.message = "no certificate waits for approval for " + id;
            return false;
        }
        // Reached only from Queued, so an issued certificate cannot be rejected afterwards.
        e.certificateState = CertificateState::Rejected;
        result = {true, "rejected the certificate for " + id};
        return true;
    });
    // Replaces the success text set inside the callback when the store could not be used.
    if (status == StoreStatus::Unavailable) return {false, "the database cannot be used just now"};
    return result;
}

Reply Directory::submit(const std::string& body) {
    Reply reply;
    CheckedSubmission s;
    CheckOutcome check = checkSubmission(body, policy_, clock_(), s);
    // A failed check may stop before the action is known, so the log gets a name only if the check
    // passed or at least the signature ID was read.
    reply.action = check.status == 200 || !s.request.signatureId.empty()
                       ? kActionNames[static_cast<int>(s.action)]
                       : "-";
    if (!s.request.signatureId.empty()) reply.id = s.request.signatureId;
    if (check.status != 200) {
        reply.status = check.status;
        reply.text = check.reason;
        return reply;
    }
    const std::string& id = s.request.signatureId;
    // Read once, so the revocation time, a certificate issued on confirmation and the date of the
    // numbers' mail agree.
    const int64_t now = clock_();
    Decision d;
    // A copy of the decided entry for the mail steps, which run after the transaction has ended.
    // It stays at its defaults when the callback returns early.
    Entry after;
    StoreStatus status = store_.transact(id, [&](Entry& e, const NextSerial& serials) {
        // Stands before every other rule, which makes revocation final. A repeated REVOKE is
        // answered with 200 so that a retry does not look like a failure; ADD and CONFIRM get 409.
        if (e.state == EntryState::Revoked) {
            d = s.action == IdAction::Revoke
                    ? Decision{200,
                               "Signature " + id + " was revoked on " + when(e.revokedAt) +
                                   ". The revocation is final.",
                               false}
                    : refused(409, "Signature " + id + " was revoked on " + when(e.revokedAt) +
                                       ". A revoked signature cannot be listed again; please "
                                       "generate a new signature.");
            return false;
        }
        // Keeps an old request from being replayed over a newer one. Equal dates pass, which the
        // retries depend on: with newestDate 1000, a request dated 1000 goes on and one dated 999
        // is refused.
        if (e.exists && s.date < e.newestDate) {
            d = refused(409, "This request for signature " + id +
                                 " is older than one the Signature ID Server has already "
                                 "received, so it is not used. Please submit again from the "
                                 "signer to send a new one.");
            return false;
        }
        switch (s.action) {
            case IdAction::Add: d = decideAdd(s, policy_, e); break;
            case IdAction::Confirm:
                d = decideConfirm(s, policy_, notaryKey_, now, serials, e);
                break;
            case IdAction::Revoke: d = decideRevoke(s, now, e); break;
        }
        after = e;
        // A wrong code counts as a try, so it is stored although the request is refused.
        return d.status == 200 || d.status == 403;
    });
    // Looked at before d, because a decision that was not stored must neither be reported nor
    // mailed.
    if (status == StoreStatus::Unavailable) {
        reply.status = 503;
        reply.text =
            "The Signature ID Server cannot store entries just now. Nothing was changed. "
            "Please try again in a few minutes.";
        return reply;
    }
    if (d.mail) {
        MailMessage m{policy_.mailFrom, after.contactEmail,
                      "Confirmation numbers for signature " + id,
                      confirmationMailBody(id, after.first, after.second)};
        std::string text;
        bool sent = composeMail(m, now, text) && mailer_.send(m.from, m.to, text);
        bool recorded = sent && store_.update(id, [&](Entry& e) {
            // Another ADD may have replaced this one while the mail was on its way; its numbers
            // have not been sent, so it must not be marked as mailed.
            if (!e.hasPending || e.addDigest != after.addDigest) return false;
            e.mailed = true;
            return true;
        }) == StoreStatus::Ok;
        // The entry stays pending with mailed still false. Sending the same ADD again therefore
        // reaches the repeat case in decideAdd, which asks for the mail once more with the same
        // numbers.
        if (!recorded) {
            reply.status = 503;
            reply.text =
                "Your ID entry was received, but the e-mail with the confirmation "
                "numbers could not be sent just now. Please submit the same entry again "
                "in a few minutes.";
            return reply;
        }
    }
    // A retried CONFIRM hands over a certificate whose mail failed before.
    if (s.action == IdAction::Confirm && d.status == 200 &&
        after.certificateState == CertificateState::Issued && !after.certificateMailed) {
        // A failure changes only the text: the confirmation is already stored, so the status stays
        // 200.
        if (mailCertificate(id)) {
            d.text +=
                "\r\nYour digital certificate has been sent to your certificate e-mail "
                "address.";
        } else {
            d.text +=
                "\r\nYour digital certificate could not be mailed just now; it can be "
                "fetched from /certificates/" +
                id + ".cer.";
        }
    }
    reply.status = d.status;
    reply.text = d.text;
    return reply;
}
