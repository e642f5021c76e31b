// Data that is the same on every run.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace test {

// Bytes from an alphabet of that many, in no order. With 256 they do not shrink.
inline std::string noise(std::size_t size, unsigned alphabet = 256, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& byte : data) byte = char(random() % alphabet);
  return data;
}

// Words from a vocabulary of that many.
inline std::string prose(std::size_t size, unsigned vocabulary = 200) {
  std::mt19937 random(vocabulary);
  std::vector<std::string> words;
  for (unsigned i = 0; i < vocabulary; ++i) words.push_back(noise(3 + i % 9, 26, i) + ' ');
  std::string text;
  while (text.size() < size) text += words[random() % vocabulary];
  return text.substr(0, size);
}

}  // namespace test
