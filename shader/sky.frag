#version 120

// Sky dome: clear and overcast skies blended by the cloud amount, the colour
// band of the time of day on top, contrast last.
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform float sbc;
uniform float con;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 clear = texture2D(texture0, uv).rgb;
    vec3 overcast = texture2D(texture1, uv).rgb;
    vec3 haze = texture2D(texture2, uv).rgb;
    vec3 band = texture2D(texture3, vec2(uv.y, 0.5)).rgb;
    vec3 sky = mix(clear, overcast, clamp(sbc, 0.0, 1.0));
    sky = mix(sky, haze, (1.0 - uv.y) * 0.3) * (band * 0.5 + 0.5) * gl_Color.rgb;
    sky = (sky - 0.5) * (1.0 + con) + 0.5;
    gl_FragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
}
