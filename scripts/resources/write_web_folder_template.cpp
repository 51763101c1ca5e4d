// Writes the template of a web folder link: a shell link (published shell-link
// format) whose target is a Web Folders item. The link writer patches the URL, the
// display name and the icon path into a copy. Run by hand when the layout changes:
//
//   g++ -std=c++20 scripts/resources/write_web_folder_template.cpp -o
//   /tmp/write_web_folder_template /tmp/write_web_folder_template
//   setup/resources/webfolder/template.lnk

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t TemplateSize = 407;

struct Bytes
{
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

// Every byte not listed is 0.
const Bytes Layout[] = {
    {0, {0x4C}}, // header size 76
    {4,
     {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, // shell link class identifier
      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
    {20, {0x41}},       // flags: identifier list, icon location
    {60, {0x01}},       // show command: normal window
    {76, {0x22, 0x01}}, // identifier list size 290
    {78, {0x14, 0x00, 0x1F, 0x0F, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, // My Computer
          0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}},
    {98, {0x14, 0x00, 0x2E, 0x00, 0x00, 0xDF, 0xEA, 0xBD, 0x65, 0xC2, // Web Folders namespace
          0xD0, 0x11, 0xBC, 0xED, 0x00, 0xA0, 0xC9, 0x0A, 0xB5, 0x0F}},
    {118, {0xF8, 0x00, 0x4C, 0x50, 0x00, 0x01, 0x42, 0x57}}, // the web folder item, 248 bytes
    {142, {0x10}},
    {146, {0x15}}, // display name: 21 characters
    {192,
     {0x28, 0x00, 0x68, 0x00, 0x74, 0x00, 0x74, 0x00, 0x70, 0x00, 0x3A}}, // URL: length, "http:"
    {270, {0x02}},
    {366, {0x00, 0x00}}, // end of the identifier list
    {368, {0x25}},       // icon location: character count
    {406, {0x0F}},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> link(TemplateSize, 0);
    for (const Bytes& part : Layout)
        for (std::size_t i = 0; i < part.bytes.size(); ++i)
            link.at(part.offset + i) = part.bytes[i];
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(link.data(), 1, link.size(), file) != link.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
