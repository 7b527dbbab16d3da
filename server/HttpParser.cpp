/*
 * Turns the bytes of one connection into requests, holding them in m_Buffer until a whole request
 * is there. The caller appends what it received and calls Parse(), which works in two stages: the
 * head is parsed and cut off the buffer, then the body is awaited and cut off by its announced
 * length. Parse() keeps reporting Complete until TakeRequest() hands the request over, so the next
 * request waits for that call. Bytes past the body stay in the buffer as its start. A failure is
 * final for the parser.
 */
#include "server/HttpParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zentu::server
{

namespace
{

bool IsTokenChar(char c)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char above 0x7F
    // can be.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// True when the comma-separated header value lists the token, as Connection does.
bool ListsToken(std::string_view value, std::string_view token)
{
    while (!value.empty())
    {
        // For "keep-alive, Close" and the token "close", the first round compares "keep-alive",
        // the second " Close" trimmed to "Close", which matches. Without a comma, npos makes
        // substr take the rest.
        const std::size_t comma = value.find(',');
        if (EqualsNoCase(Trim(value.substr(0, comma)), token))
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// Where the head ends (just past its blank line) and where the headers end, in bytes; npos while incomplete.
// Bare line feeds are taken as line ends too. The search starts at from: the bytes before it are known to hold no
// end of the head.
std::pair<std::size_t, std::size_t> FindHeadEnd(std::string_view buffer, std::size_t from)
{
    for (std::size_t at = buffer.find('\n', from); at != std::string_view::npos; at = buffer.find('\n', at + 1))
    {
        if (at + 1 < buffer.size() && buffer[at + 1] == '\n')
            return {at + 2, at + 1};
        // For "GET / HTTP/1.1\r\n\r\n" the first line feed is at 15, so this returns 18 and 16:
        // the head to erase is 18 bytes, and the headers end just past the last line's own line
        // feed.
        if (at + 2 < buffer.size() && buffer[at + 1] == '\r' && buffer[at + 2] == '\n')
            return {at + 3, at + 1};
    }
    return {std::string_view::npos, std::string_view::npos};
}

} // namespace

void HttpParser::Append(std::string_view bytes)
{
    m_Buffer.append(bytes);
}

HttpParser::Progress HttpParser::Parse()
{
    if (m_FailureStatus != 0)
        return Progress::Failed;
    if (m_Complete)
        return Progress::Complete;
    if (!m_HeadDone)
    {
        const Progress head = ParseHead();
        if (head != Progress::Complete)
            return head;
    }
    // The head is already gone from the buffer, so the body starts at 0. A length of 0 completes
    // at once.
    if (m_Buffer.size() < m_BodyLength)
        return Progress::NeedMore;
    m_Request.body = m_Buffer.substr(0, m_BodyLength);
    m_Buffer.erase(0, m_BodyLength);
    m_ContinueWanted = false;
    m_Complete = true;
    return Progress::Complete;
}

bool HttpParser::TakeContinueRequest()
{
    // A client that sent its whole body without waiting needs no "100 Continue", so the buffer is
    // compared with the body length.
    const bool wanted = m_ContinueWanted && m_HeadDone && !m_Complete && m_Buffer.size() < m_BodyLength;
    m_ContinueWanted = false;
    return wanted;
}

HttpRequest HttpParser::TakeRequest()
{
    // The moved-from request is replaced with a fresh one so that no header or keepAlive value
    // carries over. m_Buffer is left alone: it may hold a pipelined request.
    HttpRequest request = std::move(m_Request);
    m_Request = HttpRequest{};
    m_HeadDone = false;
    m_Complete = false;
    m_ContinueWanted = false;
    m_BodyLength = 0;
    return request;
}

HttpParser::Progress HttpParser::ParseHead()
{
    // Empty lines before a request line are allowed between requests.
    const std::size_t start = m_Buffer.find_first_not_of("\r\n");
    // An empty buffer, or one of line ends only, gives npos and is emptied. m_HeadScanned counts
    // from the buffer's start, so it is void once bytes are cut there.
    if (start != 0)
    {
        m_Buffer.erase(0, start == std::string::npos ? m_Buffer.size() : start);
        m_HeadScanned = 0;
    }

    // A head that arrives a few bytes at a time is searched once, not once for every piece: the search goes on
    // from the last two bytes already searched, where a blank line may have begun.
    const auto [headEnd, headersEnd] = FindHeadEnd(m_Buffer, m_HeadScanned < 2 ? 0 : m_HeadScanned - 2);
    if (headEnd == std::string::npos)
    {
        // If the buffer ends in "\n\r" at 100 bytes, the next search starts at 98 and sees that
        // line feed again, now with what follows it.
        m_HeadScanned = m_Buffer.size();
        if (m_Buffer.size() > MaxHeadBytes)
            return Fail(431, "The request's line and headers are longer than 16 KiB.");
        return Progress::NeedMore;
    }
    // One append can bring an overlong head together with its end, so the limit is checked here
    // too.
    if (headEnd > MaxHeadBytes)
        return Fail(431, "The request's line and headers are longer than 16 KiB.");

    // head and line are views into m_Buffer, so the buffer must not change until both parsing
    // steps have copied what they need into m_Request. That is why the erase comes last.
    const std::string_view head(m_Buffer.data(), headersEnd);
    const std::size_t lineEnd = head.find('\n');
    std::string_view line = head.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    Progress progress = ParseRequestLine(line);
    if (progress == Progress::Complete)
        progress = ParseHeaders(head.substr(lineEnd + 1));
    if (progress != Progress::Complete)
        return progress;

    m_Buffer.erase(0, headEnd);
    m_HeadScanned = 0;
    m_HeadDone = true;
    return Progress::Complete;
}

HttpParser::Progress HttpParser::ParseRequestLine(std::string_view line)
{
    const std::size_t firstSpace = line.find(' ');
    // Exactly two spaces are accepted. In "GET /a HTTP/1.1" they are at 3 and 6, which makes the
    // target the 2 bytes from 4.
    const std::size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos || line.find(' ', secondSpace + 1) != std::string_view::npos)
        return Fail(400, "The request line is not \"METHOD /path HTTP/1.1\".");
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (!IsToken(method))
        return Fail(400, "The request method is not a valid name.");
    if (target.empty() || target.front() != '/' ||
        std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return Fail(400, "The request target is not a path.");

    // Stored before the version and headers are checked, so FailurePath() can name the path when
    // one of those fails.
    m_Request.method = std::string(method);
    m_Request.target = std::string(target);
    const std::size_t question = target.find('?');
    m_Request.path = std::string(target.substr(0, question));
    m_Request.query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));

    if (version == "HTTP/1.1")
        m_Request.keepAlive = true;
    else if (version == "HTTP/1.0")
        m_Request.keepAlive = false;
    else if (version.size() == 8 && version.substr(0, 5) == "HTTP/" && std::isdigit(version[5]) && version[6] == '.')
        return Fail(505, "Only HTTP/1.0 and HTTP/1.1 are served here.");
    else
        return Fail(400, "The request line does not end in an HTTP version.");
    return Progress::Complete;
}

HttpParser::Progress HttpParser::ParseHeaders(std::string_view lines)
{
    bool lengthSeen = false;
    while (!lines.empty())
    {
        const std::size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.front() == ' ' || line.front() == '\t')
            return Fail(400, "Folded header lines are not accepted.");
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return Fail(400, "A header line is not \"Name: value\".");
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        m_Request.headers.emplace_back(name, value);

        if (EqualsNoCase(name, "Content-Length"))
        {
            if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Fail(400, "The Content-Length header is not a number.");
            std::size_t length = 0;
            // from_chars leaves length at 0 on overflow, so the error code must be checked as well
            // as the limit.
            const std::from_chars_result parsed = std::from_chars(value.data(), value.data() + value.size(), length);
            if (parsed.ec == std::errc::result_out_of_range || length > MaxBodyBytes)
                return Fail(413, "The request body is larger than 1 MiB.");
            // Repeats that agree are accepted; two different lengths would leave unclear where the
            // body ends and the next request begins.
            if (lengthSeen && length != m_BodyLength)
                return Fail(400, "The request has two different Content-Length headers.");
            lengthSeen = true;
            m_BodyLength = length;
        }
        else if (EqualsNoCase(name, "Transfer-Encoding"))
            return Fail(501, "Request bodies must come with a Content-Length; chunked bodies are not accepted.");
        else if (EqualsNoCase(name, "Connection"))
        {
            // Overrides the default set from the HTTP version. Within one value "close" wins over
            // "keep-alive".
            if (ListsToken(value, "close"))
                m_Request.keepAlive = false;
            else if (ListsToken(value, "keep-alive"))
                m_Request.keepAlive = true;
        }
        else if (EqualsNoCase(name, "Expect") && EqualsNoCase(value, "100-continue"))
            m_ContinueWanted = true;
    }
    return Progress::Complete;
}

// Returns Failed so that a caller can record the error and leave in one statement. The status must
// not be 0, which Parse() reads as no failure.
HttpParser::Progress HttpParser::Fail(int status, std::string message)
{
    m_FailureStatus = status;
    m_FailureMessage = std::move(message);
    return Progress::Failed;
}

} // namespace zentu::server
