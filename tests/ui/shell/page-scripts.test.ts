import { expect, test } from "vitest";
import { openerTarget } from "@/shell/page-scripts";

test.each([
  ["https://example.com/a", "_blank", "https://example.com/a"],
  ["http://example.com", "_blank", "http://example.com"],
  ["mailto:dj@example.com", "_blank", "mailto:dj@example.com"],
  ["tel:5551234", "_blank", "tel:5551234"],
  ["https://example.com/a", "", null],
  ["https://example.com/a", "_self", null],
  ["https://example.com/a", "_BLANK", null],
  ["", "_blank", null],
  ["file:///tmp/report.html", "_blank", null],
  ["ftp://example.com", "_blank", null],
  ["HTTPS://example.com", "_blank", null],
  ["javascript:alert(1)", "_blank", null],
])("href %j with target %j opens %j", (href, target, opened) => {
  expect(openerTarget({ href, target })).toBe(opened);
});
