#version 120

// The helicopter on the menu stand: paint and glass with environment
// reflections under the stand's light.
uniform sampler2D color_texture, normal_texture, env_texture, env_texture2;
uniform float specularpower;
uniform float glassenv;
uniform float bodyenv;
uniform float spec_o;
uniform float spec_h;
uniform float envex;
uniform vec4 lightpos;
varying vec3 eye;
varying vec3 eyeNormal;

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    vec3 bump = texture2D(normal_texture, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(bump.xy, 0.0) * 0.3);
    vec3 l = normalize(lightpos.xyz - eye);
    vec3 r = reflect(normalize(eye), n);
    float glass = 1.0 - t.a;
    vec3 env = mix(texture2D(env_texture, sphereUv(r)).rgb, texture2D(env_texture2, sphereUv(r)).rgb, 0.5);
    vec3 colour = t.rgb * (0.35 + 0.75 * max(dot(n, l), 0.0));
    colour += env * mix(bodyenv, glassenv, glass) * 0.25 * envex;
    colour += vec3(pow(max(dot(reflect(-l, n), normalize(-eye)), 0.0), spec_h * 16.0) * spec_o * specularpower);
    gl_FragColor = vec4(colour, max(t.a, 0.4));
}
